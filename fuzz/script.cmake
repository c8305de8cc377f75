mira_fuzz(page DEPS mira_script)
mira_fuzz(project DEPS mira_script)
