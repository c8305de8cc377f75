mira_bench(controls DEPS mira_components mira_text mira_platform)
