// The program's entry point: start-up, the frame loop and shutdown come with the core.
int main() { return 0; }
