mira_fuzz(map_file DEPS mira_components)
