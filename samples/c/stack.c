/*
 * Keeps each stack in its fixed array: a push onto a full stack prints a message to stderr and
 * fails, and a pop from an empty stack fails without a message.
 */
#include <stdio.h>

#include "stack.h"

void stack_init(struct stack *s) { s->depth = 0; }

static int stack_full(const struct stack *s) { return s->depth >= STACK_MAX; }

int stack_push(struct stack *s, double value) {
  if (stack_full(s)) {
    fputs("rpn: stack full\n", stderr);
    return 0;
  }
  s->items[s->depth++] = value;
  return 1;
}

int stack_pop(struct stack *s, double *value) {
  if (s->depth == 0) return 0;
  *value = s->items[--s->depth];
  return 1;
}
