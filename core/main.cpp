/*
 * Creates the App on the stack and exits with runApp's result.
 */
#include "core/App.h"

int main()
{
    App app;
    return runApp(app);
}
