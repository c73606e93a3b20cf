/* A game's own float.h (games have one for their own floating-point
   helpers), found first on the module's include path. Only the module's own
   #include may read it; a system header that does would bring this mark. */
#define GAME_FLOAT_H_READ 1
