/*
 * Passes the arguments to KVXProcessEntry::run and returns its result as exit code.
 */
#include "KVXProcessEntry.h"

int main(int argc, char* argv[])
{
    return KVXProcessEntry::run(argc, argv);
}
