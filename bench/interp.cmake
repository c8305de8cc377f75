mira_bench(interp DEPS mira_build mira_script mira_scene)
target_include_directories(bench_interp PRIVATE ${PROJECT_SOURCE_DIR}/tests)
