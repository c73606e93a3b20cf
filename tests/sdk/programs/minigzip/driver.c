/* Runs minigzip on data.bin beside the module: compresses it to data.bin.gz
   (minigzip removes the original), or, when data.bin.gz is there, restores
   data.bin from it (and removes the .gz). */
#include <stdio.h>

int minigzip_main(int argc, char* argv[]);

int main(void) {
    FILE* gz = fopen("data.bin.gz", "rb");
    if (gz != NULL) {
        fclose(gz);
        char* args[] = {"minigzip", "-d", "data.bin.gz", NULL};
        return minigzip_main(3, args);
    }
    char* args[] = {"minigzip", "-9", "data.bin", NULL};
    return minigzip_main(3, args);
}
