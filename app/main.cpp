// Placeholder until the windowed application lands.
int main() { return 0; }
