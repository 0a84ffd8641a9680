// The yardstick for window_bench: an SDL program that only clears and presents a window of the
// same size, with the same renderer settings (accelerated if there is one, no vsync), for the
// same number of frames. Run it under xvfb-run: empty_window_bench [FRAMES]
#ifdef STUDYROOM_HAVE_SDL

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "bench/window_figures.h"

int main(int argc, char** argv) {
    auto start = std::chrono::steady_clock::now();
    double ageAtMain = bench_window::processAge();
    long frames = bench_window::framesFromArgs(argc, argv);

    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "empty_window_bench: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("Study Room", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        std::fprintf(stderr, "empty_window_bench: %s\n", SDL_GetError());
        return 1;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);

    std::optional<std::chrono::steady_clock::time_point> firstFrame;
    SDL_Event e;
    double cpuAtSteady = 0;
    for (long i = 0; i < frames; ++i) {
        if (i == bench_window::steadyFrom(frames)) cpuAtSteady = bench_window::cpuSeconds();
        while (SDL_PollEvent(&e)) {
        }
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        if (!firstFrame) firstFrame = std::chrono::steady_clock::now();
    }
    bench_window::report("empty_window_bench", frames, start, firstFrame, ageAtMain, cpuAtSteady);
    std::printf("  renderer: %s\n", info.name);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

#else
#include <cstdio>
int main() {
    std::puts("empty_window_bench: this build has no window (STUDYROOM_WITH_SDL=OFF)");
    return 0;
}
#endif
