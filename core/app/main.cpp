/*
 * Builds the App and makes runApp's result the exit code.
 */
#include "core/app/App.h"

int main()
{
    App app;
    return runApp(app);
}
