// Storage of the show program's program-wide variables, in their order.
#include "show/program_variables.h"

int16_t DriverNumber = 0;
int16_t DriverMode = 0;
int16_t GraphStatus = 0;
uint16_t ScreenWidth = 0;
uint16_t ScreenHeight = 0;
uint16_t PauseBound = 0;
char MenuKey = 0;
char ShowKey = 0;
uint32_t RandomState = 0;
