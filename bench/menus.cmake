mira_bench(menus DEPS mira_components)
