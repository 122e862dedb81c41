/*
 * Hands the command line to run_program and returns its exit status.
 */
#include "app/run_program.h"

int main(int argc, char** argv) { return bk::run_program(argc, argv); }
