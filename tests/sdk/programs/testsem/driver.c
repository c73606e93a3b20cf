/* Runs testsem with ten threads sharing a semaphore of value 2. */
int testsem_main(int argc, char* argv[]);

int main(void) {
    char* args[] = {"testsem", "2", 0};
    return testsem_main(2, args);
}
