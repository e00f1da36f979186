#include "Cobfacts.h"

int main(int argc, char** argv) {
  return cobfacts_main(argc, argv);
}
