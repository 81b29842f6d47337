#pragma once

class TForm1;
class TForm3;

// Replaces the design's English captions of both windows by the Polish ones (once, at start).
void ApplyPolishCaptions(TForm1& form1, TForm3& form3);
