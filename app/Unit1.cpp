/*
 * Connects the form's buttons and timers to their handlers and pairs each mode button with its
 * timer. The grids have no cells until FormCreate has run, so no handler may index them earlier.
 */
#include "app/Unit1.h"

#include "toolkit/FloatMath.h"
#include "view/Display.h"

namespace {

const TFormLayout kLayout{
    "Form1", 162, 94, 670, 561, clBtnFace, {"MS Sans Serif", -11},
};

}  // namespace

TForm1::TForm1(RandomSource& random) : TForm("Form1", kLayout), Random(random)
{
    OnCreate = [this](TObject* sender) { FormCreate(sender); };
    Button1.OnClick = [this](TObject* sender) { Button1Click(sender); };
    Button2.OnClick = [this](TObject* sender) { Button2Click(sender); };
    Timer1.OnTimer = [this](TObject* sender) { Timer1Timer(sender); };
    Timer2.OnTimer = [this](TObject* sender) { Timer2Timer(sender); };
    Button3.OnClick = [this](TObject* sender) { Button3Click(sender); };
    Timer3.OnTimer = [this](TObject* sender) { Timer3Timer(sender); };
    Button4.OnClick = [this](TObject* sender) { Button4Click(sender); };
    Timer4.OnTimer = [this](TObject* sender) { Timer4Timer(sender); };
    Button1.SetModeTimer(Timer1);
    Button2.SetModeTimer(Timer2);
    Button3.SetModeTimer(Timer3);
    Button4.SetModeTimer(Timer4);
}

void TForm1::FormCreate(TObject*)
{
    // At the designed 601 x 457 this gives 100 columns and 76 rows; the division drops the odd
    // pixel each way.
    Allocate(Image1.Width(), Image1.Height(), 6);
    Ceiling = 1000.0;
    Bias = 10.0;
}

void TForm1::ScanAndStoreRange()
{
    // Must come first: the subtraction below reads the MinValue and MaxValue of this scan.
    ScanRange(State());
    Range = StoreDouble(Extended(MinValue) - MaxValue);
}
