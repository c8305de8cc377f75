mira_bench(wipes DEPS mira_wipes)
