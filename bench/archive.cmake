mira_bench(archive DEPS mira_data ZLIB::ZLIB)
