// Linked with every object of one lower library and nothing above it: the link fails when any
// of them calls into a higher layer.
int main() { return 0; }
