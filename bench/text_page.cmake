mira_bench(text_page DEPS mira_text mira_platform)
