mira_bench(tables DEPS mira_tables)
