// The same work done with OpenCV, one thread, on the same bench image, so the pipeline
// benchmarks have a yardstick measured in the same run. Built only when OpenCV is found.
//   OpenCV_DragPreview: threshold of the grey plane at 0.5 of its range, findContours on both
//                       classes, every contour pixel written into a copy of the image
//   OpenCV_Analyse:     connectedComponentsWithStats on both classes, 4-connected
//   OpenCV_Blur/sigma:  GaussianBlur of the grey plane
#include <benchmark/benchmark.h>

#include <algorithm>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "bench/bench_image.h"

namespace {

struct CvImage {
  cv::Mat Bgr, Grey;  // grey = (B + G + R) / 3 as float, like the decision plane
  float Level = 0;
  CvImage() {
    cv::setNumThreads(1);
    const bench::BenchImage& image = bench::TheBenchImage();
    Bgr = cv::Mat(int(image.Height), int(image.Width), CV_8UC3, const_cast<std::uint8_t*>(image.Bgr.data())).clone();
    Grey.create(Bgr.rows, Bgr.cols, CV_32F);
    float lo = 1e36f, hi = -1e36f;
    for (int y = 0; y < Bgr.rows; ++y)
      for (int x = 0; x < Bgr.cols; ++x) {
        const cv::Vec3b p = Bgr.at<cv::Vec3b>(y, x);
        const float v = float((double(p[0]) + p[1] + p[2]) / 3.0);
        Grey.at<float>(y, x) = v;
        lo = std::min(lo, v), hi = std::max(hi, v);
      }
    Level = float(double(lo) + (double(hi) - double(lo)) * 0.5);
  }
};

const CvImage& Image() {
  static const CvImage image;
  return image;
}

void OpenCV_DragPreview(benchmark::State& state) {
  const CvImage& image = Image();
  cv::Mat classes(image.Grey.size(), CV_8U), inverse, display;
  std::vector<std::vector<cv::Point>> contours;
  std::vector<cv::Vec4i> hierarchy;
  std::size_t points = 0;
  for (auto _ : state) {
    for (int y = 0; y < classes.rows; ++y) {
      const float* g = image.Grey.ptr<float>(y);
      std::uint8_t* c = classes.ptr<std::uint8_t>(y);
      for (int x = 0; x < classes.cols; ++x) c[x] = g[x] > image.Level ? 255 : 0;
    }
    cv::bitwise_not(classes, inverse);
    image.Bgr.copyTo(display);
    points = 0;
    for (const cv::Mat* m : {&classes, &inverse}) {
      cv::findContours(*m, contours, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_NONE);
      for (const auto& contour : contours)
        for (const cv::Point& p : contour) display.at<cv::Vec3b>(p) = cv::Vec3b(0, 255, 255), ++points;
    }
    benchmark::DoNotOptimize(display.data);
  }
  state.counters["points"] = double(points);
}
BENCHMARK(OpenCV_DragPreview)->Unit(benchmark::kMillisecond);

void OpenCV_Analyse(benchmark::State& state) {
  const CvImage& image = Image();
  cv::Mat classes(image.Grey.size(), CV_8U), inverse, labels, stats, centroids;
  int components = 0;
  for (auto _ : state) {
    cv::threshold(image.Grey, labels, image.Level, 255, cv::THRESH_BINARY);
    labels.convertTo(classes, CV_8U);
    cv::bitwise_not(classes, inverse);
    components = 0;
    for (const cv::Mat* m : {&classes, &inverse})
      components += cv::connectedComponentsWithStats(*m, labels, stats, centroids, 4, CV_32S) - 1;
    benchmark::DoNotOptimize(stats.data);
  }
  state.counters["segments"] = double(components);
}
BENCHMARK(OpenCV_Analyse)->Unit(benchmark::kMillisecond);

void OpenCV_Blur(benchmark::State& state) {
  const CvImage& image = Image();
  cv::Mat blurred;
  const double sigma = double(state.range(0));
  for (auto _ : state) {
    cv::GaussianBlur(image.Grey, blurred, cv::Size(0, 0), sigma, sigma, cv::BORDER_REPLICATE);
    benchmark::DoNotOptimize(blurred.data);
  }
}
BENCHMARK(OpenCV_Blur)->Arg(2)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
