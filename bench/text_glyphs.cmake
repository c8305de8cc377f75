mira_bench(text_glyphs DEPS mira_text mira_platform)
