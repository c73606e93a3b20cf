/* Lists the folder "many" beside the module once, for the listing benchmark
   (bench/posix): the result is the number of entries it found, modulo 256,
   and each entry's name is looked at as a program would. */
#include <dirent.h>
#include <string.h>

int main(void) {
    DIR* dir = opendir("many");
    if (dir == 0)
        return 255;
    unsigned found = 0, letters = 0;
    struct dirent* entry;
    while ((entry = readdir(dir)) != 0) {
        ++found;
        letters += (unsigned)strlen(entry->d_name);
    }
    closedir(dir);
    return letters == 0 ? 254 : (int)(found % 256);
}
