mira_fuzz(expr_form DEPS mira_expr)
mira_fuzz(param_stream DEPS mira_expr)
