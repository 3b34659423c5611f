// Draws the program's built-in menu images (our own artwork: flat shapes on
// a transparent ground) as PNG files, one per name, into a folder:
//   menuart OUTDIR
// writes OUTDIR/menu/NAME.png for each of the 27 built-in names. The loader
// turns a PNG a quarter clockwise and the portrait panel turns the screen
// back, so the files are stored as the customer sees them, like every other
// picture of the sample machine (sim/machine/menuimages.sh).
//
// Each icon has the size of the place the screens give it: a sprite is
// drawn at its place's corner without stretching, so an icon smaller than
// its place sits off centre. Shapes are written on a grid 48 units high,
// scaled to the icon's height.
#include <png.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

constexpr int N = 48;  // the design grid's height

struct canvas {
  canvas(int iWidth, int iHeight)
      : w(iWidth), h(iHeight), k(static_cast<double>(iHeight) / N), v(static_cast<size_t>(iWidth * iHeight * 4), 0) {}
  int w, h;  // pixels
  double k;  // pixels per design unit
  std::vector<uint8_t> v;
  // Blends a colour over a pixel with the given coverage (0-1).
  void Put(int x, int y, uint32_t rgb, double a) {
    if (x < 0 || y < 0 || x >= w || y >= h || a <= 0) return;
    if (a > 1) a = 1;
    uint8_t* p = &v[static_cast<size_t>((y * w + x) * 4)];
    double da = p[3] / 255.0, oa = a + da * (1 - a);
    for (int c = 0; c < 3; ++c) {
      double s = ((rgb >> (16 - 8 * c)) & 0xFF), d = p[c];
      p[c] = static_cast<uint8_t>(oa > 0 ? (s * a + d * da * (1 - a)) / oa + 0.5 : 0);
    }
    p[3] = static_cast<uint8_t>(oa * 255 + 0.5);
  }
  // Fills where the signed distance f (design units, negative inside) is
  // below zero, with one pixel of soft edge at any size.
  void Shape(const std::function<double(double, double)>& f, uint32_t rgb) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) Put(x, y, rgb, 0.5 - f((x + 0.5) / k, (y + 0.5) / k) * k);
  }
};

using shape = std::function<double(double, double)>;

double Circle(double x, double y, double cx, double cy, double r) { return std::hypot(x - cx, y - cy) - r; }
double Ring(double x, double y, double cx, double cy, double r, double w) {
  return std::fabs(Circle(x, y, cx, cy, r)) - w / 2;
}
double Box(double x, double y, double x0, double y0, double x1, double y1) {
  double dx = std::max(x0 - x, x - x1), dy = std::max(y0 - y, y - y1);
  return std::max(dx, dy);
}
// A box with rounded corners of radius r.
double RoundBox(double x, double y, double x0, double y0, double x1, double y1, double r) {
  double qx = std::fabs(x - (x0 + x1) / 2) - (x1 - x0) / 2 + r, qy = std::fabs(y - (y0 + y1) / 2) - (y1 - y0) / 2 + r;
  return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - r;
}
// Distance to the segment (ax, ay)-(bx, by) minus half the width.
double Stroke(double x, double y, double ax, double ay, double bx, double by, double w) {
  double vx = bx - ax, vy = by - ay, t = ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy);
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  return std::hypot(x - ax - t * vx, y - ay - t * vy) - w / 2;
}
// A convex polygon, corners in clockwise order on the screen: the largest
// distance beyond any of its edges (exact inside, close enough outside for
// a soft edge).
double Polygon(double x, double y, std::initializer_list<double> xy) {
  std::vector<double> p(xy);
  double d = -1e9;
  for (size_t i = 0; i < p.size(); i += 2) {
    size_t j = (i + 2) % p.size();
    double ex = p[j] - p[i], ey = p[j + 1] - p[i + 1], len = std::hypot(ex, ey);
    d = std::max(d, ((x - p[i]) * ey - (y - p[i + 1]) * ex) / len);
  }
  return d;
}
// Triangle pointing up, inside [8, 40].
double Up(double x, double y) {
  double e1 = (y - 40), e2 = (24 - x) * 2 - (y - 8) + 0, e3 = (x - 24) * 2 - (y - 8);
  return std::max(e1, std::max(e2, e3) / 2.236);
}
// A water drop s high centred on (cx, cy): a disc with a point on top whose
// sides touch the disc.
double Drop(double x, double y, double cx, double cy, double s) {
  const double r = s * 0.32, oy = cy + s / 2 - r, tip = cy - s / 2, h = oy - tip;
  const double k = r / std::sqrt(h * h - r * r), yt = oy - r * r / h;
  const double side = (std::fabs(x - cx) - k * (y - tip)) / std::sqrt(1 + k * k);
  return std::min(Circle(x, y, cx, oy, r), std::max(side, std::max(tip - y, y - yt)));
}

const uint32_t BLUE = 0x2F6FD0, PALE = 0x9CC3F0, GREEN = 0x2EA043, RED = 0xD03030, GREY = 0x808080,
               WHITE = 0xFFFFFF, DARK = 0x303030, AMBER = 0xE0A020, LIGHT = 0xB0B0B0, MID = 0x909090;

// A portion step: a cup (outline) with the part of the pour the step makes
// in blue and what came before it in pale blue.
void Cup(canvas& c, double yPale, double yBlue, double yBlueEnd) {
  const shape inside = [](double x, double y) { return Polygon(x, y, {12, 8, 36, 8, 32, 42, 16, 42}); };
  c.Shape([=](double x, double y) { return std::max(inside(x, y), Box(x, y, 0, yPale, 48, 42)); }, PALE);
  c.Shape([=](double x, double y) { return std::max(inside(x, y), Box(x, y, 0, yBlue, 48, yBlueEnd)); }, BLUE);
  c.Shape([=](double x, double y) { return std::fabs(inside(x, y) + 1.5) - 1.5; }, DARK);
}

// A status badge of the message centre: a pill, the width of the grid, on
// which the sign stands.
void Pill(canvas& c, uint32_t rgb) {
  const double w = c.w / c.k;
  c.Shape([=](double x, double y) { return RoundBox(x, y, 1, 1, w - 1, N - 1, 22); }, rgb);
}

// Sizes of the places, as the customer sees them (width x height):
// the valve tiles' picture (maintenance, valve matrix, valve configuration,
// sold out); the sensor matrix cell, into which the marks are stretched;
// the water-button badge and the colour cursors, a 56-pixel token whose
// face lies 5 pixels in from its edge; the calibration legend's 25-pixel
// lines; the passcode mark, four of which with the cursor after them (each
// advancing by 3/2 of its width) fit the 248-pixel inside of the entry box;
// the status badges, which the message centre packs 76 pixels apart across
// and 26 apart down; the colour page's arrow between its two swatches.
struct size {
  int w, h;
};
constexpr size TILE{100, 100}, CELL{50, 50}, BADGE{56, 56}, FACE{46, 46}, LEGEND{20, 20}, MARK{36, 36},
    STATUS{72, 24}, ARROW{28, 28}, ICON{48, 48};

struct icon {
  const char* pszName;
  size sz;
  std::function<void(canvas&)> draw;
};

const std::vector<icon>& Icons() {
  static const std::vector<icon> v = {
      {"up", ICON, [](canvas& c) { c.Shape(Up, DARK); }},
      {"dn", ICON, [](canvas& c) { c.Shape([](double x, double y) { return Up(x, N - y); }, DARK); }},
      {"lt", ICON, [](canvas& c) { c.Shape([](double x, double y) { return Up(y, x); }, DARK); }},
      {"rt", ICON, [](canvas& c) { c.Shape([](double x, double y) { return Up(y, N - x); }, DARK); }},
      // Fill: the cup filling; settle: the pour standing with its foam on
      // top; top-off: the last of the pour on top.
      {"pc_fill", ICON, [](canvas& c) { Cup(c, 42, 20, 42); }},
      {"pc_settle", ICON,
       [](canvas& c) {
         Cup(c, 20, 0, 0);
         c.Shape([](double x, double y) { return std::min(Circle(x, y, 18, 19, 3.5), Circle(x, y, 27, 18, 4.5)); },
                 WHITE);
       }},
      {"pc_topoff", ICON, [](canvas& c) { Cup(c, 20, 10, 20); }},
      {"puck", BADGE, [](canvas& c) { c.Shape([](double x, double y) { return Circle(x, y, 24, 24, 23.5); }, GREY); }},
      {"puck_border", BADGE,
       [](canvas& c) { c.Shape([](double x, double y) { return Ring(x, y, 24, 24, 22, 3); }, DARK); }},
      {"unusedv", TILE,
       [](canvas& c) { c.Shape([](double x, double y) { return Ring(x, y, 24, 24, 18, 2); }, LIGHT); }},
      {"sym_dn_b", LEGEND, [](canvas& c) { c.Shape([](double x, double y) { return Up(x, N - y); }, BLUE); }},
      {"sym_up_g", LEGEND, [](canvas& c) { c.Shape(Up, GREEN); }},
      {"sym_ex_r", LEGEND,
       [](canvas& c) {
         c.Shape([](double x, double y) { return Circle(x, y, 24, 24, 22); }, RED);
         c.Shape([](double x, double y) { return std::min(Box(x, y, 21, 8, 27, 28), Circle(x, y, 24, 37, 3.5)); },
                 WHITE);
       }},
      {"pwdmask", MARK, [](canvas& c) { c.Shape([](double x, double y) { return Circle(x, y, 24, 24, 23); }, DARK); }},
      {"sym_check", ICON,
       [](canvas& c) {
         c.Shape(
             [](double x, double y) {
               return std::min(Stroke(x, y, 10, 24, 20, 34, 6), Stroke(x, y, 20, 34, 38, 12, 6));
             },
             GREEN);
       }},
      {"sym_check_no", ICON,
       [](canvas& c) {
         c.Shape(
             [](double x, double y) {
               return std::min(Stroke(x, y, 12, 12, 36, 36, 6), Stroke(x, y, 36, 12, 12, 36, 6));
             },
             RED);
       }},
      // The touch screen does not answer: a touch point struck through.
      {"notouch", STATUS,
       [](canvas& c) {
         Pill(c, RED);
         c.Shape([](double x, double y) { return std::min(Circle(x, y, 72, 24, 5), Ring(x, y, 72, 24, 13, 3.5)); },
                 WHITE);
         c.Shape([](double x, double y) { return Stroke(x, y, 56, 40, 88, 8, 4); }, WHITE);
       }},
      // The dispense controller is in trouble: a valve (two cones, tip to
      // tip, under its actuator).
      {"novalve", STATUS,
       [](canvas& c) {
         Pill(c, RED);
         c.Shape(
             [](double x, double y) {
               const double cones =
                   std::min(Polygon(x, y, {50, 18, 72, 29, 50, 40}), Polygon(x, y, {94, 18, 94, 40, 72, 29}));
               return std::min(cones, std::min(Stroke(x, y, 72, 29, 72, 10, 3.5), Stroke(x, y, 64, 9, 80, 9, 3.5)));
             },
             WHITE);
       }},
      // CO2 is sold out: a gas bottle standing upright, nearly empty.
      {"lowco2", STATUS,
       [](canvas& c) {
         Pill(c, AMBER);
         const shape body = [](double x, double y) { return RoundBox(x, y, 63, 13, 81, 42, 5); };
         c.Shape(
             [=](double x, double y) {
               return std::min(std::fabs(body(x, y) + 1.5) - 1.5, Box(x, y, 68, 5, 76, 13));
             },
             DARK);
         c.Shape([=](double x, double y) { return std::max(body(x, y), Box(x, y, 0, 35, 144, 48)); }, DARK);
       }},
      {"puck_facem", FACE,
       [](canvas& c) { c.Shape([](double x, double y) { return Circle(x, y, 24, 24, 21); }, WHITE); }},
      {"soda", TILE,
       [](canvas& c) {
         c.Shape([](double x, double y) { return Circle(x, y, 18, 30, 7); }, BLUE);
         c.Shape([](double x, double y) { return Circle(x, y, 30, 18, 5); }, BLUE);
         c.Shape([](double x, double y) { return Circle(x, y, 22, 12, 3); }, BLUE);
       }},
      {"water", TILE, [](canvas& c) { c.Shape([](double x, double y) { return Drop(x, y, 24, 24, 34); }, BLUE); }},
      {"midcarb", TILE,
       [](canvas& c) {
         c.Shape([](double x, double y) { return Circle(x, y, 20, 28, 6); }, BLUE);
         c.Shape([](double x, double y) { return Circle(x, y, 30, 18, 4); }, BLUE);
       }},
      {"undo", ICON,
       [](canvas& c) {
         // Three quarters of a ring ending in an arrow head on the left.
         c.Shape([](double x, double y) { return y < 26 || x > 24 ? Ring(x, y, 24, 26, 14, 5) : 9.0; }, DARK);
         c.Shape(
             [](double x, double y) {
               const double k = 32.0 / 14.0;
               return Up((x - 3) * k + 8, 48 - ((y - 24) * k + 8)) / k;
             },
             DARK);
       }},
      // From the colour the page was opened with down to the one being made.
      {"cchoose_arrow", ARROW, [](canvas& c) { c.Shape([](double x, double y) { return Up(x, N - y); }, WHITE); }},
      {"SOConnect", CELL,
       [](canvas& c) { c.Shape([](double x, double y) { return Circle(x, y, 24, 24, 13); }, GREEN); }},
      {"SONoConnect", CELL,
       [](canvas& c) { c.Shape([](double x, double y) { return Ring(x, y, 24, 24, 10, 3); }, MID); }},
  };
  return v;
}

bool WritePng(const std::string& sPath, const canvas& c) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(c.w);
  image.height = static_cast<png_uint_32>(c.h);
  image.format = PNG_FORMAT_RGBA;
  return png_image_write_to_file(&image, sPath.c_str(), 0, c.v.data(), 0, nullptr) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: menuart OUTDIR\n");
    return 2;
  }
  std::string sDir = std::string(argv[1]) + "/menu";
  mkdir(argv[1], 0777);
  mkdir(sDir.c_str(), 0777);
  for (const icon& i : Icons()) {
    canvas c(i.sz.w, i.sz.h);
    i.draw(c);
    if (!WritePng(sDir + "/" + i.pszName + ".png", c)) {
      fprintf(stderr, "menuart: cannot write %s/%s.png\n", sDir.c_str(), i.pszName);
      return 1;
    }
  }
  return 0;
}
