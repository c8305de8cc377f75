mira_fuzz(rime DEPS mira_graphics)
mira_fuzz(png DEPS mira_graphics)
