mira_bench(film DEPS mira_cinema ZLIB::ZLIB)
if(TARGET bench_film)
  target_include_directories(bench_film PRIVATE ${PROJECT_SOURCE_DIR}/tests)
endif()
