// The C++ library linked, nothing of it used.
int main() {
    return 0;
}
