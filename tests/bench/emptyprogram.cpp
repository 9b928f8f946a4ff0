// The benchmark's start-up floor: a C++ program, built as chronex is, that does nothing. What
// chronex --info costs beyond it is chronex's own start-up: what it loads and reads before a
// command could start.
int main() { return 0; }
