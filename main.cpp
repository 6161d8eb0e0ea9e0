/*
 * Hands the arguments to runTarvo and returns its result as the exit code.
 */
#include "app/TarvoApplication.h"

int main(int argc, char** argv)
{
    return runTarvo(argc, argv);
}
