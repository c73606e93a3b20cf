/* Plays sound.wav beside the module through playwave. */
int playwave_main(int argc, char* argv[]);

int main(void) {
    char* args[] = {"playwave", "sound.wav", 0};
    return playwave_main(2, args);
}
