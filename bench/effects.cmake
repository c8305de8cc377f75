mira_bench(effects DEPS mira_components ZLIB::ZLIB)
target_include_directories(bench_effects PRIVATE ${PROJECT_SOURCE_DIR}/tests)
