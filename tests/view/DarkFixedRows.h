// Every colour-map row of the Dark scheme whose value is fixed: literal and palette colours with
// their ARGB; palette colours with alpha (kind 1) or brightness (kind 2) with the palette colour and
// the amount, worked out by the test with the framework's own Colour operations.
#pragma once

// One fixed expectation for a single colour id. Rows of kind 1 or 2 hold a base colour and an
// amount, not the final ARGB.
struct DarkFixedRow
{
    // The UI colour id that the scheme tests look up with getUIColour. It covers both the small
    // ids and the large hexadecimal ids.
    int colourId;
    // For kind 0 this is the exact ARGB the scheme must return. For kinds 1 and 2 it is the base
    // colour before the amount is applied.
    unsigned int argb;
    // Chooses how the test derives the expected colour. 1 passes the base through withAlpha, 2
    // passes it through withBrightness, and any other value compares the base unchanged.
    int kind;
    // Used only for kinds 1 and 2, and every kind 0 row holds 0.0f here. For row 4089 the alpha is
    // 0.25 * 255 = 63.75, which rounds to 64 = 0x40, giving 0x40000000. The scheme tests also
    // check that literal value directly.
    float amount;
};

// Inline constexpr, so the table can be included from several test files without clashing
// definitions. Rows run in ascending id order, and each failure message names the row's colour id.
// Several ids repeat the same base and amount, for example 4190, 4191 and 4772 to 4774.
inline constexpr DarkFixedRow darkFixedRows[]{
    {1, 0xff404040u, 0, 0.0f},          {2, 0xff1e1e1eu, 0, 0.0f},         {3, 0xff404040u, 0, 0.0f},
    {4, 0xfffcfcfcu, 0, 0.0f},          {6, 0xff1e1e1eu, 0, 0.0f},         {8, 0xfffcfcfcu, 0, 0.0f},
    {2000, 0xffe9863au, 0, 0.0f},       {2001, 0xff292929u, 0, 0.0f},      {2002, 0xff292929u, 0, 0.0f},
    {2003, 0xff1e1e1eu, 0, 0.0f},       {2005, 0xfffcfcfcu, 0, 0.0f},      {2006, 0xfffcfcfcu, 0, 0.0f},
    {2007, 0xffe9863au, 0, 0.0f},       {2009, 0xfffcfcfcu, 0, 0.0f},      {2010, 0xffe9863au, 0, 0.0f},
    {2011, 0xff505050u, 0, 0.0f},       {2012, 0xff1e1e1eu, 0, 0.0f},      {2030, 0xff292929u, 0, 0.0f},
    {2031, 0xffc3c3c3u, 0, 0.0f},       {2032, 0xfffcfcfcu, 0, 0.0f},      {2033, 0xff353535u, 0, 0.0f},
    {2034, 0xff292929u, 0, 0.0f},       {2035, 0xff292929u, 0, 0.0f},      {2036, 0xffa0a0a0u, 0, 0.0f},
    {2037, 0xfffcfcfcu, 0, 0.0f},       {2038, 0xff404040u, 0, 0.0f},      {2039, 0xff1e1e1eu, 0, 0.0f},
    {2040, 0xff1e1e1eu, 0, 0.0f},       {2041, 0xffc3c3c3u, 0, 0.0f},      {2042, 0xfffcfcfcu, 0, 0.0f},
    {2043, 0xff1e1e1eu, 0, 0.0f},       {2044, 0xffe6bd7du, 0, 0.0f},      {2045, 0xff404040u, 0, 0.0f},
    {2046, 0xff404040u, 0, 0.0f},       {2047, 0xff969696u, 0, 0.0f},      {2048, 0xff969696u, 0, 0.0f},
    {2049, 0xfffcfcfcu, 0, 0.0f},       {2050, 0xff35e081u, 0, 0.0f},      {2051, 0xfffe505du, 0, 0.0f},
    {4031, 0xffff0000u, 0, 0.0f},       {4032, 0xffffffffu, 0, 0.0f},      {4089, 0xff000000u, 1, 0.25f},
    {4094, 0xffc3c3c3u, 1, 0.5f},       {4185, 0xff0a0a0fu, 1, 0.4f},      {4186, 0xff5e6263u, 1, 0.77f},
    {4187, 0xff5e6263u, 1, 0.45f},      {4188, 0xff5e6263u, 1, 0.41f},     {4189, 0xff5e6263u, 1, 0.37f},
    {4190, 0xff5e6263u, 1, 0.24f},      {4191, 0xff5e6263u, 1, 0.24f},     {4347, 0xffe9863au, 0, 0.0f},
    {4428, 0xff59c071u, 2, 0.15f},      {4429, 0xff59c071u, 2, 0.4f},      {4431, 0xffe9863au, 2, 0.3f},
    {4433, 0xffea5655u, 2, 0.2f},       {4477, 0xffeeeeeeu, 1, 0.33f},     {4479, 0xff5e6263u, 1, 0.77f},
    {4480, 0xff5e6263u, 1, 0.45f},      {4481, 0xff5e6263u, 1, 0.41f},     {4482, 0xff5e6263u, 1, 0.37f},
    {4483, 0xff5e6263u, 1, 0.24f},      {4509, 0xff59c071u, 1, 0.5f},      {4511, 0xffea5655u, 1, 0.5f},
    {4594, 0xff000000u, 1, 0.65f},      {4598, 0xff000000u, 1, 0.65f},     {4602, 0xff000000u, 1, 0.65f},
    {4611, 0xff000000u, 1, 0.65f},      {4613, 0xff000000u, 1, 0.65f},     {4615, 0xff000000u, 1, 0.65f},
    {4618, 0xff404040u, 1, 0.1f},       {4633, 0xff191919u, 1, 0.62f},     {4636, 0xfffcfcfcu, 1, 0.73f},
    {4768, 0xff5e6263u, 1, 0.77f},      {4769, 0xff5e6263u, 1, 0.45f},     {4770, 0xff5e6263u, 1, 0.41f},
    {4771, 0xff5e6263u, 1, 0.37f},      {4772, 0xff5e6263u, 1, 0.24f},     {4773, 0xff5e6263u, 1, 0.24f},
    {4774, 0xff5e6263u, 1, 0.24f},      {4911, 0xff8fffc5u, 0, 0.0f},      {4914, 0xffe17460u, 0, 0.0f},
    {5089, 0xff4f4f4fu, 0, 0.0f},       {5090, 0xff3d3d3du, 0, 0.0f},      {5091, 0xffffffffu, 0, 0.0f},
    {5092, 0xff333333u, 0, 0.0f},       {5093, 0xff5aabf8u, 0, 0.0f},      {5094, 0xffffffffu, 0, 0.0f},
    {5095, 0x00000000u, 0, 0.0f},       {5096, 0x00000000u, 0, 0.0f},      {5097, 0xff8c8c8cu, 0, 0.0f},
    {5098, 0x00000000u, 0, 0.0f},       {5099, 0x00000000u, 0, 0.0f},      {5100, 0xffffffffu, 0, 0.0f},
    {5101, 0xff3d3d3du, 0, 0.0f},       {5102, 0xff242424u, 0, 0.0f},      {5103, 0xff3d3d3du, 0, 0.0f},
    {5104, 0x00000000u, 0, 0.0f},       {5105, 0x00000000u, 0, 0.0f},      {5106, 0xff949494u, 0, 0.0f},
    {5107, 0x00000000u, 0, 0.0f},       {5108, 0x00000000u, 0, 0.0f},      {5109, 0xffebebebu, 0, 0.0f},
    {0x1000200, 0xfffcfcfcu, 0, 0.0f},  {0x1000201, 0xff000000u, 0, 0.0f}, {0x1000202, 0xff0078d7u, 0, 0.0f},
    {0x1000203, 0xfffcfcfcu, 0, 0.0f},  {0x1000a00, 0xff969696u, 0, 0.0f}, {0x1000b00, 0xff404040u, 0, 0.0f},
    {0x1000c00, 0xff404040u, 0, 0.0f},  {0x1000e00, 0xff969696u, 0, 0.0f}, {0x1002800, 0xff1e1e1eu, 0, 0.0f},
    {0x1002820, 0xfffcfcfcu, 0, 0.0f},  {0x1003800, 0xffc3c3c3u, 0, 0.0f}, {0x1003810, 0xff404040u, 0, 0.0f},
    {0x30000300, 0xffd9d9d9u, 0, 0.0f},
};
