/*
 * Generates the program's entry point, which creates and runs CMissivantApp.
 */
#include "shell/ui/MissivantApp.h"

wxIMPLEMENT_APP(missivant::CMissivantApp);
