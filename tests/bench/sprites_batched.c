/* The sprite rows' limit on this machine: the same 32 by 32 image at the same seeded places on an 800 by 600 window,
 * drawn the cheapest way a renderer can: every frame one buffer upload holding all the quads, drawn in flushed runs of
 * 2,048 sprites, through an OpenGL 3.2 core context made with GLX over libepoxy on an Xlib window, as the player makes
 * its own. The same search as the player's Draw script: the frame-to-frame time's median over 60 frames after 10, a
 * doubling sweep from 500, then bisection to 3 %. Prints "Sprites N median T ms" per step and "Result N". Given a
 * count, it takes that one step and quits, for a search run from outside (tests/bench/sprite_search.py). Usage:
 * sprites_batched IMAGE.png [COUNT] */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <epoxy/gl.h>
#include <epoxy/glx.h>
#include <png.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { WIDTH = 800, HEIGHT = 600, SIZE = 32, WARM = 10, SAMPLES = 60, RUN = 2048 };

static double milliseconds(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

static int compare(const void* a, const void* b)
{
    double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}

static void fail(const char* what)
{
    fprintf(stderr, "sprites_batched: %s\n", what);
    exit(1);
}

static GLuint compile(GLenum type, const char* source)
{
    GLuint shader = glCreateShader(type);
    GLint done = 0;
    glShaderSource(shader, 1, &source, NULL);
    glCompileShader(shader);
    glGetShaderiv(shader, GL_COMPILE_STATUS, &done);
    if (!done)
        fail("a shader did not compile");
    return shader;
}

static GLuint load_texture(const char* path)
{
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path))
        fail("the image could not be read");
    image.format = PNG_FORMAT_RGBA;
    png_bytep pixels = malloc(PNG_IMAGE_SIZE(image));
    if (!pixels || !png_image_finish_read(&image, NULL, pixels, 0, NULL))
        fail("the image could not be decoded");
    GLuint texture;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(
        GL_TEXTURE_2D, 0, GL_RGBA8, (GLsizei)image.width, (GLsizei)image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    /* Nearest, as the player samples an image whose texels land one on each pixel (whole places, its own size): the
     * same picture as linear filtering there, at a quarter of the texel reads. */
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    free(pixels);
    return texture;
}

static Window open_window(Display* display, GLXContext* context)
{
    static const int config_attributes[]
        = { GLX_X_RENDERABLE, True, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_RED_SIZE, 8,
              GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, GLX_DEPTH_SIZE, 16, GLX_DOUBLEBUFFER, True, None };
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), config_attributes, &count);
    if (!configs || count == 0)
        fail("no GLX config for RGB 8-8-8 with depth 16");
    GLXFBConfig config = configs[0];
    XFree(configs);
    XVisualInfo* visual = glXGetVisualFromFBConfig(display, config);
    if (!visual)
        fail("no visual for the GLX config");
    XSetWindowAttributes attributes;
    memset(&attributes, 0, sizeof attributes);
    attributes.colormap = XCreateColormap(display, RootWindow(display, visual->screen), visual->visual, AllocNone);
    attributes.event_mask = StructureNotifyMask | ExposureMask;
    Window window = XCreateWindow(display, RootWindow(display, visual->screen), 0, 0, WIDTH, HEIGHT, 0, visual->depth,
        InputOutput, visual->visual, CWColormap | CWEventMask, &attributes);
    XFree(visual);
    XStoreName(display, window, "Sprites");
    XMapWindow(display, window);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify)
            break;
    }
    static const int context_attributes[] = { GLX_CONTEXT_MAJOR_VERSION_ARB, 3, GLX_CONTEXT_MINOR_VERSION_ARB, 2,
        GLX_CONTEXT_PROFILE_MASK_ARB, GLX_CONTEXT_CORE_PROFILE_BIT_ARB, None };
    *context = glXCreateContextAttribsARB(display, config, NULL, True, context_attributes);
    if (!*context || !glXMakeContextCurrent(display, window, window, *context))
        fail("no OpenGL 3.2 core context");
    if (epoxy_has_glx_extension(display, DefaultScreen(display), "GLX_EXT_swap_control"))
        glXSwapIntervalEXT(display, window, 0);
    else if (epoxy_has_glx_extension(display, DefaultScreen(display), "GLX_MESA_swap_control"))
        glXSwapIntervalMESA(0);
    return window;
}

static const char* VERTEX = "#version 150\n"
                            "in vec2 place;\n"
                            "in vec2 corner;\n"
                            "out vec2 uv;\n"
                            "void main() {\n"
                            "  uv = corner;\n"
                            "  vec2 p = place / vec2(400.0, -300.0) + vec2(-1.0, 1.0);\n"
                            "  gl_Position = vec4(p, 0.0, 1.0);\n"
                            "}\n";
static const char* FRAGMENT = "#version 150\n"
                              "uniform sampler2D image;\n"
                              "in vec2 uv;\n"
                              "out vec4 colour;\n"
                              "void main() { colour = texture(image, uv); }\n";

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3)
        fail("usage: sprites_batched IMAGE.png [COUNT]");
    const long fixed = argc == 3 ? atol(argv[2]) : 0;
    if (argc == 3 && fixed < 1)
        fail("the count must be a positive number");
    Display* display = XOpenDisplay(NULL);
    if (!display)
        fail("no X display");
    GLXContext context;
    Window window = open_window(display, &context);

    GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, VERTEX));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, FRAGMENT));
    glBindAttribLocation(program, 0, "place");
    glBindAttribLocation(program, 1, "corner");
    glBindFragDataLocation(program, 0, "colour");
    glLinkProgram(program);
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "image"), 0);
    glActiveTexture(GL_TEXTURE0);
    load_texture(argv[1]);

    GLuint array, vertices, indices;
    glGenVertexArrays(1, &array);
    glBindVertexArray(array);
    glGenBuffers(1, &vertices);
    glGenBuffers(1, &indices);
    glBindBuffer(GL_ARRAY_BUFFER, vertices);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), (void*)0);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), (void*)(2 * sizeof(float)));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, WIDTH, HEIGHT);
    glClearColor(1, 1, 1, 1);

    long n = fixed ? fixed : 500, lo = 0, hi = 0, frame = 0, places = 0, capacity = 0, index_capacity = 0,
         vertex_capacity = 0;
    long long seed = 12345;
    float* xy = NULL;
    float* quads = NULL;
    double times[SAMPLES];
    int samples = 0;
    double last = -1;
    for (;;) {
        double now = milliseconds();
        if (last >= 0 && ++frame > WARM)
            times[samples++] = now - last;
        last = now;
        if (samples >= SAMPLES) {
            qsort(times, SAMPLES, sizeof times[0], compare);
            double median = (times[SAMPLES / 2 - 1] + times[SAMPLES / 2]) / 2;
            printf("Sprites %ld median %.2f ms\n", n, median);
            if (fixed) {
                fflush(stdout);
                break;
            }
            if (median <= 1000.0 / 60)
                lo = n;
            else
                hi = n;
            if (hi == 0) {
                n *= 2;
            } else if (hi - lo <= (lo * 0.03 > 1 ? lo * 0.03 : 1)) {
                printf("Result %ld\n", lo);
                fflush(stdout);
                break;
            } else {
                n = (lo + hi) / 2;
            }
            fflush(stdout);
            samples = 0;
            frame = 0;
            last = -1;
        }
        if (n > capacity) {
            capacity = n * 2;
            xy = realloc(xy, (size_t)capacity * 2 * sizeof(float));
            quads = realloc(quads, (size_t)capacity * 16 * sizeof(float));
            if (!xy || !quads)
                fail("out of memory");
        }
        for (; places < n; ++places) {
            seed = seed * 16807 % 2147483647;
            xy[places * 2] = (float)(seed % 768);
            seed = seed * 16807 % 2147483647;
            xy[places * 2 + 1] = (float)(seed % 568);
        }
        if (n > index_capacity) {
            index_capacity = capacity;
            GLuint* list = malloc((size_t)index_capacity * 6 * sizeof(GLuint));
            if (!list)
                fail("out of memory");
            for (long i = 0; i < index_capacity; ++i) {
                GLuint base = (GLuint)(i * 4);
                GLuint quad[6] = { base, base + 1, base + 2, base + 2, base + 1, base + 3 };
                memcpy(list + i * 6, quad, sizeof quad);
            }
            glBufferData(
                GL_ELEMENT_ARRAY_BUFFER, index_capacity * 6 * (GLsizeiptr)sizeof(GLuint), list, GL_STATIC_DRAW);
            free(list);
        }
        // The batch a sprite renderer builds each frame: four corners per sprite, one upload, one draw.
        for (long i = 0; i < n; ++i) {
            float x = xy[i * 2], y = xy[i * 2 + 1];
            float quad[16] = { x, y, 0, 0, x + SIZE, y, 1, 0, x, y + SIZE, 0, 1, x + SIZE, y + SIZE, 1, 1 };
            memcpy(quads + i * 16, quad, sizeof quad);
        }
        glClear(GL_COLOR_BUFFER_BIT);
        /* The storage is made once per capacity and written over each frame: storage made anew every frame costs the
         * software driver fresh pages each time, which a renderer keeping its buffer does not pay. */
        if (n > vertex_capacity) {
            vertex_capacity = capacity;
            glBufferData(GL_ARRAY_BUFFER, vertex_capacity * 16 * (GLsizeiptr)sizeof(float), NULL, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, n * 16 * (GLsizeiptr)sizeof(float), quads);
        /* Drawn in runs, each flushed: a software driver rasterises only what was flushed, so that its threads
         * rasterise one run while the next is set up instead of all of them after the last (one draw of 19,000
         * sprites took 25.9 ms a frame, runs of 2,048 15.6). */
        for (long first = 0; first < n; first += RUN) {
            const long count = n - first < RUN ? n - first : RUN;
            glDrawElements(GL_TRIANGLES, (GLsizei)(count * 6), GL_UNSIGNED_INT, (void*)(first * 6 * sizeof(GLuint)));
            glFlush();
        }
        glXSwapBuffers(display, window);
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
        }
    }
    free(xy);
    free(quads);
    glXMakeContextCurrent(display, None, None, NULL);
    glXDestroyContext(display, context);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return 0;
}
