/*
 * Takes one token from a line per call, skipping blanks first, and returns the position where the
 * next call should resume.
 */
#include <ctype.h>
#include <stdlib.h>

#include "lexer.h"

static const char *skip_blanks(const char *text) {
  while (isspace((unsigned char)*text)) ++text;
  return text;
}

const char *lexer_next(const char *text, struct token *token) {
  char *end;
  text = skip_blanks(text);
  if (*text == '\0') {
    token->kind = TOKEN_END;
    return text;
  }
  /* Only a leading digit starts a number, so "-3" reads as the operator '-' followed by 3, and
     ".5" starts with an error. */
  if (isdigit((unsigned char)*text)) {
    token->kind = TOKEN_NUMBER;
    token->number = strtod(text, &end);
    return end;
  }
  token->kind = *text == '+' || *text == '-' || *text == '*' || *text == '/' ? TOKEN_OPERATOR : TOKEN_ERROR;
  token->op = *text;
  return text + 1;
}
