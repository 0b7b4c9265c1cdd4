// The main window: its controls and timers, the simulation state, and the
// handlers of every mode. The handlers of each mode live in that mode's file
// under sim/; the scan and painters under view/.
#pragma once

#include "app/FieldState.h"
#include "sim/RandomSource.h"
#include "toolkit/Controls.h"

class TForm1 : public TForm, private FieldState {
public:
    explicit TForm1(RandomSource& random);

    // Components, in declaration order.
    TImage Image1{*this, "Image1", {16, 16, 601, 457}};
    TButton Button1{*this, "Button1", {24, 488, 75, 25}, "Start", 0};
    TTimer Timer1{*this, "Timer1", 10, false};
    TCheckBox CBFlow{*this, "CBFlow", {112, 496, 97, 17}, "Flow", 1};
    TTimer Timer2{*this, "Timer2", 2000, false};
    TButton Button2{*this, "Button2", {232, 488, 75, 25}, "Flow toggle", 2};
    TButton Button3{*this, "Button3", {320, 488, 75, 25}, "Frac", 3};
    TTimer Timer3{*this, "Timer3", 10, false};
    TButton Button4{*this, "Button4", {408, 488, 75, 25}, "Line", 4};
    TTimer Timer4{*this, "Timer4", 200, false};
    TEdit eMaxLength{*this, "eMaxLength", {496, 488, 57, 21}, "50", 5};

    // The simulation state, for tools and tests that look at the grids.
    const FieldState& Fields() const { return *this; }

private:
    FieldState& State() { return *this; }

    void FormCreate(TObject* sender);

    // Neighbour-sum mode and flow schedule.
    void Button1Click(TObject* sender);
    void Timer1Timer(TObject* sender);
    void Button2Click(TObject* sender);
    void Timer2Timer(TObject* sender);

    // Random-walk mode.
    void Button3Click(TObject* sender);
    void Timer3Timer(TObject* sender);
    void FracStep();

    // Two-walker line mode.
    void Button4Click(TObject* sender);
    void Timer4Timer(TObject* sender);
    void LineStep();

    // Every tick ends by scanning FieldA and storing the range.
    void ScanAndStoreRange();

    RandomSource& Random;
};
