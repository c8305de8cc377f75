mira_bench(save DEPS mira_script mira_tables mira_components mira_scene ZLIB::ZLIB)
target_include_directories(bench_save PRIVATE ${PROJECT_SOURCE_DIR}/tests)
