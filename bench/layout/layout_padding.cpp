// LAYOUT_PADDING bytes of code, after a 64-byte boundary, linked in front of sort.cpp: every
// routine behind them starts that much later (rounded up to the routines' own alignment).
#define LAYOUT_TEXT(x) #x
#define LAYOUT_FILL(x) LAYOUT_TEXT(x)

// int3 bytes: never executed, and a jump into them would stop at once.
asm(".text\n\t.p2align 6\n\t.fill " LAYOUT_FILL(LAYOUT_PADDING) ", 1, 0xcc\n");
