/* A fixed-size stack of numbers. */
#ifndef STACK_H
#define STACK_H

#define STACK_MAX 64

struct stack {
  double items[STACK_MAX];
  /* Number of items held; items[depth - 1] is the top, and a push at STACK_MAX fails. */
  int depth;
};

void stack_init(struct stack *s);
int stack_push(struct stack *s, double value);
int stack_pop(struct stack *s, double *value);

#endif
