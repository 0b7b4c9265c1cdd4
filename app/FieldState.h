// The simulation state the window holds: three value grids and a handful of
// constants. The rules and painters work on this alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Cols x Rows doubles indexed [column][row], column 0 at the left and row 0
// at the top. The columns lie one after another, so cell (c, r) is also
// [0][c * Rows + r]; the grid is allocated once and zero-filled, so an
// unseeded grid reads 0.
class Grid {
public:
    void Allocate(int32_t cols, int32_t rows)
    {
        this->rows = rows;
        cells.assign(static_cast<size_t>(cols) * rows, 0.0);
    }

    double* operator[](int32_t col) { return &cells[static_cast<size_t>(col) * rows]; }
    const double* operator[](int32_t col) const { return &cells[static_cast<size_t>(col) * rows]; }

private:
    std::vector<double> cells;
    int32_t rows = 0;
};

struct FieldState {
    Grid FieldA;  // painted green
    Grid FieldB;  // painted red by the line mode
    double MaxValue = 0;
    double MinValue = 0;
    double Range = 0;  // MinValue - MaxValue, set by every tick after the scan
    double Bias = 0;
    Grid Velocity;  // +1 or -1 per cell once seeded
    double Ceiling = 0;
    int32_t Rows = 0;
    int32_t Cols = 0;
    int32_t CellSize = 0;
    int32_t WalkerX[2] = {0, 0};
    int32_t WalkerY[2] = {0, 0};

    // Sizes and allocates the grids for a picture of the given pixel size.
    void Allocate(int32_t width, int32_t height, int32_t cellSize)
    {
        CellSize = cellSize;
        Cols = width / CellSize;
        Rows = height / CellSize;
        FieldA.Allocate(Cols, Rows);
        FieldB.Allocate(Cols, Rows);
        Velocity.Allocate(Cols, Rows);
    }
};

class RandomSource;

// Fills both value grids with random tenths (FieldA then FieldB, one draw
// each, per cell) and every velocity with +1; the centre cell of both value
// grids is then set to 0. Used by the random-walk and line modes.
void SeedFields(FieldState& state, RandomSource& random);
