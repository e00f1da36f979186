/* rpn: evaluates each line of the standard input in reverse Polish notation. */
#include <stdio.h>

#include "lexer.h"
#include "stack.h"

static double apply(char op, double left, double right) {
  switch (op) {
    case '+': return left + right;
    case '-': return left - right;
    case '*': return left * right;
    /* Only '/' reaches this case, since the lexer marks just four characters as operators. */
    default: return left / right;
  }
}

/* Returns 1 with the one value left on a well-formed line, else 0. Example: "3 4 - 2 *" pushes 3
   and 4, replaces them with -1, pushes 2 and ends holding -2. */
static int evaluate(const char *line, double *result) {
  struct stack s;
  struct token token;
  double left, right;
  stack_init(&s);
  for (line = lexer_next(line, &token); token.kind != TOKEN_END; line = lexer_next(line, &token)) {
    if (token.kind == TOKEN_ERROR) return 0;
    if (token.kind == TOKEN_NUMBER) {
      if (!stack_push(&s, token.number)) return 0;
      continue;
    }
    /* The right operand is popped first because it was pushed last. */
    if (!stack_pop(&s, &right) || !stack_pop(&s, &left)) return 0;
    stack_push(&s, apply(token.op, left, right));
  }
  return stack_pop(&s, result) && s.depth == 0;
}

int main(void) {
  char line[256];
  double result;
  while (fgets(line, sizeof line, stdin) != NULL) {
    if (evaluate(line, &result)) printf("%g\n", result);
    else fputs("error\n", stderr);
  }
  return 0;
}
