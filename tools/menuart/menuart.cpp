// Draws the program's built-in menu images (our own artwork: flat shapes on
// a transparent ground) as PNG files, one per name, into a folder:
//   menuart OUTDIR
// writes OUTDIR/menu/NAME.png for each of the 27 built-in names. The loader
// turns every PNG a quarter clockwise, so the files are stored turned a
// quarter counter-clockwise.
#include <png.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int N = 48;  // every icon is N x N

struct canvas {
  std::vector<uint8_t> v = std::vector<uint8_t>(N * N * 4, 0);
  // Blends a colour over a pixel with the given coverage (0-1).
  void Put(int x, int y, uint32_t rgb, double a) {
    if (x < 0 || y < 0 || x >= N || y >= N || a <= 0) return;
    if (a > 1) a = 1;
    uint8_t* p = &v[(y * N + x) * 4];
    double da = p[3] / 255.0, oa = a + da * (1 - a);
    for (int c = 0; c < 3; ++c) {
      double s = ((rgb >> (16 - 8 * c)) & 0xFF), d = p[c];
      p[c] = static_cast<uint8_t>(oa > 0 ? (s * a + d * da * (1 - a)) / oa + 0.5 : 0);
    }
    p[3] = static_cast<uint8_t>(oa * 255 + 0.5);
  }
  // Fills where the signed distance f (negative inside) is below zero, with
  // one pixel of soft edge.
  void Shape(const std::function<double(double, double)>& f, uint32_t rgb) {
    for (int y = 0; y < N; ++y)
      for (int x = 0; x < N; ++x) Put(x, y, rgb, 0.5 - f(x + 0.5, y + 0.5));
  }
};

double Circle(double x, double y, double cx, double cy, double r) { return std::hypot(x - cx, y - cy) - r; }
double Ring(double x, double y, double cx, double cy, double r, double w) {
  return std::fabs(Circle(x, y, cx, cy, r)) - w / 2;
}
double Box(double x, double y, double x0, double y0, double x1, double y1) {
  double dx = std::max(x0 - x, x - x1), dy = std::max(y0 - y, y - y1);
  return std::max(dx, dy);
}
// Distance to the segment (ax, ay)-(bx, by) minus half the width.
double Stroke(double x, double y, double ax, double ay, double bx, double by, double w) {
  double vx = bx - ax, vy = by - ay, t = ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy);
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  return std::hypot(x - ax - t * vx, y - ay - t * vy) - w / 2;
}
// Triangle pointing up, inside [8, 40].
double Up(double x, double y) {
  double e1 = (y - 40), e2 = (24 - x) * 2 - (y - 8) + 0, e3 = (x - 24) * 2 - (y - 8);
  return std::max(e1, std::max(e2, e3) / 2.236);
}

const uint32_t BLUE = 0x2F6FD0, GREEN = 0x2EA043, RED = 0xD03030, GREY = 0x808080, WHITE = 0xFFFFFF,
               DARK = 0x303030, AMBER = 0xE0A020;

struct icon {
  const char* pszName;
  std::function<void(canvas&)> draw;
};

const std::vector<icon>& Icons() {
  static const std::vector<icon> v = {
      {"up", [](canvas& c) { c.Shape(Up, DARK); }},
      {"dn", [](canvas& c) { c.Shape([](double x, double y) { return Up(x, N - y); }, DARK); }},
      {"lt", [](canvas& c) { c.Shape([](double x, double y) { return Up(y, x); }, DARK); }},
      {"rt", [](canvas& c) { c.Shape([](double x, double y) { return Up(y, N - x); }, DARK); }},
      {"pc_fill", [](canvas& c) { c.Shape([](double x, double y) { return Box(x, y, 14, 20, 34, 42); }, BLUE); }},
      {"pc_settle", [](canvas& c) { c.Shape([](double x, double y) { return Box(x, y, 14, 30, 34, 42); }, BLUE); }},
      {"pc_topoff", [](canvas& c) { c.Shape([](double x, double y) { return Box(x, y, 14, 8, 34, 16); }, BLUE); }},
      {"puck", [](canvas& c) { c.Shape([](double x, double y) { return Circle(x, y, 24, 24, 20); }, GREY); }},
      {"puck_border", [](canvas& c) { c.Shape([](double x, double y) { return Ring(x, y, 24, 24, 20, 3); }, DARK); }},
      {"unusedv", [](canvas& c) { c.Shape([](double x, double y) { return Ring(x, y, 24, 24, 18, 2); }, GREY); }},
      {"sym_dn_b", [](canvas& c) { c.Shape([](double x, double y) { return Up(x, N - y); }, BLUE); }},
      {"sym_up_g", [](canvas& c) { c.Shape(Up, GREEN); }},
      {"sym_ex_r",
       [](canvas& c) {
         c.Shape([](double x, double y) { return Circle(x, y, 24, 24, 20); }, RED);
         c.Shape([](double x, double y) { return std::min(Box(x, y, 22, 10, 26, 30), Circle(x, y, 24, 37, 2.5)); },
                 WHITE);
       }},
      {"pwdmask", [](canvas& c) { c.Shape([](double x, double y) { return Circle(x, y, 24, 24, 10); }, DARK); }},
      {"sym_check",
       [](canvas& c) {
         c.Shape([](double x, double y) { return std::min(Stroke(x, y, 10, 24, 20, 34, 6), Stroke(x, y, 20, 34, 38, 12, 6)); },
                 GREEN);
       }},
      {"sym_check_no",
       [](canvas& c) {
         c.Shape([](double x, double y) { return std::min(Stroke(x, y, 12, 12, 36, 36, 6), Stroke(x, y, 36, 12, 12, 36, 6)); },
                 RED);
       }},
      {"notouch",
       [](canvas& c) {
         c.Shape([](double x, double y) { return Ring(x, y, 24, 24, 18, 4); }, RED);
         c.Shape([](double x, double y) { return Stroke(x, y, 11, 11, 37, 37, 4); }, RED);
       }},
      {"novalve",
       [](canvas& c) {
         c.Shape([](double x, double y) { return Box(x, y, 16, 8, 32, 40); }, GREY);
         c.Shape([](double x, double y) { return Stroke(x, y, 10, 38, 38, 10, 4); }, RED);
       }},
      {"lowco2",
       [](canvas& c) {
         c.Shape([](double x, double y) { return std::min(Box(x, y, 16, 12, 32, 42), Circle(x, y, 24, 12, 8)); }, GREY);
         c.Shape([](double x, double y) { return Box(x, y, 16, 34, 32, 42); }, AMBER);
       }},
      {"puck_facem", [](canvas& c) { c.Shape([](double x, double y) { return Circle(x, y, 24, 24, 14); }, WHITE); }},
      {"soda",
       [](canvas& c) {
         c.Shape([](double x, double y) { return Circle(x, y, 18, 30, 7); }, BLUE);
         c.Shape([](double x, double y) { return Circle(x, y, 30, 18, 5); }, BLUE);
         c.Shape([](double x, double y) { return Circle(x, y, 22, 12, 3); }, BLUE);
       }},
      {"water",
       [](canvas& c) {
         c.Shape([](double x, double y) { return std::min(Circle(x, y, 24, 30, 11), Up((x - 24) * 1.6 + 24, y + 2)); },
                 BLUE);
       }},
      {"midcarb",
       [](canvas& c) {
         c.Shape([](double x, double y) { return Circle(x, y, 20, 28, 6); }, BLUE);
         c.Shape([](double x, double y) { return Circle(x, y, 30, 18, 4); }, BLUE);
       }},
      {"undo",
       [](canvas& c) {
         // Three quarters of a ring ending in an arrow head on the left.
         c.Shape([](double x, double y) { return y < 26 || x > 24 ? Ring(x, y, 24, 26, 14, 5) : 9.0; }, DARK);
         c.Shape([](double x, double y) {
                   const double k = 32.0 / 14.0;
                   return Up((x - 3) * k + 8, 48 - ((y - 24) * k + 8)) / k;
                 },
                 DARK);
       }},
      {"cchoose_arrow", [](canvas& c) { c.Shape([](double x, double y) { return Up(y, N - x); }, WHITE); }},
      {"SOConnect", [](canvas& c) { c.Shape([](double x, double y) { return Circle(x, y, 24, 24, 12); }, GREEN); }},
      {"SONoConnect", [](canvas& c) { c.Shape([](double x, double y) { return Circle(x, y, 24, 24, 12); }, RED); }},
  };
  return v;
}

bool WritePng(const std::string& sPath, const canvas& c) {
  // Stored a quarter turn counter-clockwise: file pixel (x, y) is the
  // upright picture's pixel (N - 1 - y, x).
  std::vector<uint8_t> v(c.v.size());
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x)
      for (int k = 0; k < 4; ++k) v[(y * N + x) * 4 + k] = c.v[(x * N + (N - 1 - y)) * 4 + k];
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = N;
  image.height = N;
  image.format = PNG_FORMAT_RGBA;
  return png_image_write_to_file(&image, sPath.c_str(), 0, v.data(), 0, nullptr) != 0;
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
    canvas c;
    i.draw(c);
    if (!WritePng(sDir + "/" + i.pszName + ".png", c)) {
      fprintf(stderr, "menuart: cannot write %s/%s.png\n", sDir.c_str(), i.pszName);
      return 1;
    }
  }
  return 0;
}
