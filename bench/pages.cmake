mira_bench(pages DEPS mira_script)
target_include_directories(bench_pages PRIVATE ${PROJECT_SOURCE_DIR}/tests)
