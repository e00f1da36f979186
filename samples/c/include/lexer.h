/* Splits a line of reverse Polish notation into tokens. */
#ifndef LEXER_H
#define LEXER_H

enum token_kind { TOKEN_NUMBER, TOKEN_OPERATOR, TOKEN_END, TOKEN_ERROR };

struct token {
  enum token_kind kind;
  double number;
  char op;
};

const char *lexer_next(const char *text, struct token *token);

#endif
