mira_bench(message DEPS mira_components mira_text mira_platform)
