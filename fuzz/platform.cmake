mira_fuzz(cursor_file DEPS mira_platform)
mira_fuzz(ini_file DEPS mira_platform)
mira_fuzz(program_file DEPS mira_platform)
