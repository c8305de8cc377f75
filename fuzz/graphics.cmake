mira_fuzz(bmp DEPS mira_graphics)
