#pragma once

struct TProgram;

// The markers button: shows or hides the Start and Stop lines and the process temperature line.
void Button1Click(TProgram& program);
