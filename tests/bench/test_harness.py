#!/usr/bin/env python3
"""The bench harness's own logic on programs simulated here, without running any: the sprite search finds each
program's count on the same grid whatever one disturbed step does, takes the programs' steps in turns and stops a
program that fails; a row's pairs turn their order, a row of fixed work takes more pairs until its fastest runs are
matched, the summaries and ratios follow each row's kind, runs that bring their step times are summed up by each
step's fastest, and the Lua rows timed in one process take both sides of a pair from the same process and their
ratio from one run.

Usage: test_harness.py"""
import os
import sys
import unittest
import unittest.mock

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import bench  # noqa: E402
import games  # noqa: E402
import sprite_search  # noqa: E402


def grid_result(limit):
    """The search's answer for a program that keeps the budget up to limit sprites, worked out by hand's rules: the
    doubling sweep from 500, then halving the gap until it is within 3 % of the count that kept the budget."""
    low, high, count = 0, 0, 500
    while True:
        if count <= limit:
            low = count
        else:
            high = count
        if high == 0:
            count *= 2
        elif high - low <= max(low * 0.03, 1):
            return low
        else:
            count = (low + high) // 2


class Program:
    """A program whose frame takes per_sprite ms a sprite; disturb maps a count to how many of its first tries at that
    count come out slow (three times the budget)."""

    def __init__(self, name, per_sprite, disturb=None, log=None):
        self.name = name
        self.per_sprite = per_sprite
        self.disturb = dict(disturb or {})
        self.log = log if log is not None else []
        self.tries = {}

    def __call__(self, count):
        self.log.append((self.name, count))
        self.tries[count] = self.tries.get(count, 0) + 1
        if self.tries[count] <= self.disturb.get(count, 0):
            return sprite_search.BUDGET * 3
        return count * self.per_sprite


class SpriteSearchTest(unittest.TestCase):
    def test_the_count_is_the_largest_grid_count_within_the_budget(self):
        # Limits on, beside and between the grid's counts, below the start and far above it.
        for limit in (300, 499, 500, 501, 999, 1000, 3000, 7777, 8000, 8001, 12345, 40000):
            with self.subTest(limit=limit):
                per_sprite = sprite_search.BUDGET / (limit + 0.5)
                counts = sprite_search.search([("p", Program("p", per_sprite))])
                self.assertEqual(counts["p"], grid_result(limit))
                self.assertLessEqual(counts["p"], limit)
                self.assertGreaterEqual(counts["p"], limit * 0.97 - 1)

    def test_one_disturbed_step_does_not_move_the_count(self):
        limit = 7777
        per_sprite = sprite_search.BUDGET / (limit + 0.5)
        undisturbed = sprite_search.search([("p", Program("p", per_sprite))])["p"]
        # Each count the search tries, disturbed once, in the sweep and in the bisection.
        log = []
        sprite_search.search([("p", Program("p", per_sprite, log=log))])
        for count in sorted({c for _, c in log}):
            with self.subTest(count=count):
                program = Program("p", per_sprite, {count: 1})
                self.assertEqual(sprite_search.search([("p", program)])["p"], undisturbed)
                # The slow try and the one that decides.
                self.assertEqual(program.tries[count], 2)

    def test_a_step_slow_twice_counts_as_over_the_budget(self):
        per_sprite = sprite_search.BUDGET / 8000.5
        program = Program("p", per_sprite, {4000: 2})
        # 4000 fails twice: the sweep stops at 2000 and the bisection stays below 4000.
        self.assertEqual(sprite_search.search([("p", program)])["p"], grid_result(3999))

    def test_programs_take_their_steps_in_turns(self):
        log = []
        fast = Program("fast", sprite_search.BUDGET / 20000.5, log=log)
        slow = Program("slow", sprite_search.BUDGET / 3000.5, {1000: 1}, log=log)
        counts = sprite_search.search([("fast", fast), ("slow", slow)])
        self.assertEqual(counts, {"fast": grid_result(20000), "slow": grid_result(3000)})
        names = [name for name, _ in log]
        # While both search, they alternate; then the one left goes on alone.
        both = 2 * min(names.count("fast"), names.count("slow"))
        self.assertEqual(names[:both], ["fast", "slow"] * (both // 2))
        self.assertEqual(len(set(names[both:])), 1)

    def test_a_failed_program_stops_and_the_others_go_on(self):
        def broken(count):
            return None if count >= 2000 else 1.0
        counts = sprite_search.search([("broken", broken), ("p", Program("p", sprite_search.BUDGET / 5000.5))])
        self.assertEqual(counts, {"broken": None, "p": grid_result(5000)})


class RowTest(unittest.TestCase):
    def measures(self, log, player_runs, anchor_runs):
        def side(name, runs):
            def run():
                log.append(name)
                return runs[min(log.count(name), len(runs)) - 1]
            return run
        return [("m", "ms", side("player", player_runs), side("anchor", anchor_runs))]

    def test_pairs_turn_their_order(self):
        log = []
        bench.measure_row("frame", self.measures(log, [1.0], [1.0]), 4, 8)
        self.assertEqual(log, ["player", "anchor", "anchor", "player"] * 2)

    def test_fixed_work_takes_pairs_until_its_fastest_runs_are_matched(self):
        cases = [
            # (player runs, anchor runs, pairs, most, pairs expected)
            ([1.0, 1.01, 2.0], [3.0, 3.0, 3.0], 3, 6, 3),
            ([1.0, 1.5, 2.0, 1.02], [3.0, 3.0, 3.0, 3.0], 3, 6, 4),
            ([1.0, 1.5, 2.0, 2.0, 2.0, 2.0, 1.0], [3.0], 3, 6, 6),
            ([1.0, 1.0, 1.0], [3.0, 5.0, 4.0, 3.05], 3, 6, 4),
        ]
        for players, anchors, pairs, most, expected in cases:
            with self.subTest(players=players, anchors=anchors):
                samples = bench.measure_row("call", self.measures([], players, anchors), pairs, most, quick=0)
                self.assertEqual(len(samples["m"]["player"]), expected)
                self.assertEqual(len(samples["m"]["anchor"]), expected)

    def test_a_quick_row_may_take_three_times_as_many_pairs(self):
        players = [1.0, 1.5] + [2.0] * 20 + [1.01]
        samples = bench.measure_row("call", self.measures([], players, [3.0]), 3, 6, quick=60)
        self.assertEqual(len(samples["m"]["player"]), 18)
        samples = bench.measure_row("call", self.measures([], [1.0] + [2.0] * 10 + [1.01], [3.0]), 3, 6, quick=60)
        self.assertEqual(len(samples["m"]["player"]), 12)

    def test_frame_rows_take_the_pairs_asked_for(self):
        samples = bench.measure_row("frame", self.measures([], [1.0, 2.0, 3.0], [1.0, 5.0, 9.0]), 3, 6)
        self.assertEqual(len(samples["m"]["player"]), 3)

    def test_summaries_and_ratios_follow_the_row_kind(self):
        players = [(4.0, 10.0), (2.0, 12.0), (3.0, 11.0)]
        anchors = [(2.0, 5.0), (4.0, 4.0), (1.0, 8.0)]
        self.assertEqual(bench.summary(players, "minimum"), (2.0, 10.0))
        self.assertEqual(bench.summary(players, "median"), (3.0, 11.0))
        # Fixed work: the fastest over the fastest, whichever pairs they came from.
        self.assertEqual(bench.row_ratios(players, anchors, "minimum"), (2.0, 2.5))
        # Frames: the median of the pairs' ratios (2, 0.5, 3 and 2, 3, 1.375).
        self.assertEqual(bench.row_ratios(players, anchors, "median"), (2.0, 2.0))
        self.assertEqual(bench.spread(players, "minimum"), (1.0, 0.2))
        self.assertEqual(bench.spread(anchors, "median"), (1.5, 0.8))

    def test_runs_with_step_times_are_summed_up_by_each_steps_fastest(self):
        # Two figures of three steps each; each run is slow somewhere else.
        runs = [games.StepFigures((2.0, 20.0), [[1.0, 1.0, 4.0], [10.0, 20.0, 30.0]]),
                games.StepFigures((2.0, 20.0), [[1.0, 4.0, 1.0], [30.0, 10.0, 20.0]]),
                games.StepFigures((2.0, 20.0), [[4.0, 1.0, 1.0], [20.0, 30.0, 10.0]])]
        self.assertEqual(bench.summary(runs, "minimum"), (1.0, 10.0))
        # The runs' own figures still give their spread and their plain minimum where a run lacks its steps.
        self.assertEqual(bench.spread(runs, "minimum"), (0.0, 0.0))
        self.assertEqual(bench.summary(runs[:2] + [(3.0, 30.0)], "minimum"), (2.0, 20.0))
        self.assertEqual(bench.summary(runs, "median"), (2.0, 20.0))

    def test_step_times_are_read_from_a_programs_output(self):
        steps = ["%.4f" % (0.5 + k / 1000) for k in range(games.STEPS)]
        text = "".join("Box2D %d %.4f ms\nBox2D %d steps %s\n" % (count, 0.56, count, " ".join(steps))
                       for count in games.BOX_COUNTS)
        figures = games.box2d_figures(text, "a program")
        for figure in figures:
            self.assertAlmostEqual(figure, 0.00056, places=12)
        self.assertAlmostEqual(figures.steps[1][3], 0.000503, places=12)
        self.assertEqual([len(times) for times in figures.steps], [games.STEPS] * len(games.BOX_COUNTS))
        for broken in (text.replace(steps[-1], ""), text.replace("steps", "step")):
            with self.subTest(broken=broken[:40]):
                with self.assertRaises(RuntimeError):
                    games.box2d_figures(broken, "a program")

    def test_the_runs_of_one_box2d_measure_give_each_steps_fastest(self):
        # Each run is slow somewhere else; the figures are the fastest steps' sums per step, not the runs' figures.
        runs = [games.StepFigures((9.0, 9.0), [[1.0, 5.0, 3.0], [20.0, 10.0]]),
                games.StepFigures((9.0, 9.0), [[2.0, 1.0, 6.0], [10.0, 40.0]]),
                games.StepFigures((9.0, 9.0), [[4.0, 4.0, 3.0], [30.0, 30.0]])]
        merged = games.box2d_fastest(runs)
        self.assertEqual(merged.steps, [[1.0, 1.0, 3.0], [10.0, 10.0]])
        self.assertEqual(tuple(merged), (5.0 / 3, 10.0))
        self.assertEqual(games.box2d_fastest(runs[:1]).steps, runs[0].steps)
        self.assertEqual(tuple(games.box2d_fastest(runs[:1])), (3.0, 15.0))

    def test_only_the_frame_rows_are_summed_up_by_their_median(self):
        frames = ("frame", "swarm", "swarmmemory", "still", "platform", "shower", "labels")
        for name in bench.ALL_ROWS.split(","):
            with self.subTest(row=name):
                self.assertEqual(bench.kind_of(name), "median" if name in frames else "minimum")


class PairedLuaCasesTest(unittest.TestCase):
    """The Lua rows whose two sides run in turns in one qen_bench_lua process, on a simulated program."""

    def bench_without_work(self):
        # The rows' table only; nothing is built or written.
        simulated = object.__new__(bench.Bench)
        simulated.build = "/build"
        simulated.love = None
        simulated.lua_pending = {}
        return simulated

    def test_each_pair_of_figures_comes_from_one_process(self):
        calls = []

        def program(command, cwd=None):
            # Process n answers 100 n for its first case and 100 n + 1 for its second.
            calls.append(command[1])
            return " ".join(str(100 * len(calls) + i) for i in range(len(command[1].split(",")))) + "\n"

        cases = [
            # (row, measure, the process's cases: the player's, then the anchor's)
            ("glue", "scalar getter", "scalar,plain"),
            ("glue", "borrowed record getter", "record,plain"),
            ("glue", "__index doing nothing", "bare,plain"),
            ("glue", "six getters, one object", "several,plain"),
            ("method", "method call", "method,checked"),
        ]
        simulated = self.bench_without_work()
        table = bench.rows(simulated)
        for row in ("glue", "method"):
            with unittest.mock.patch.object(bench, "run", program):
                table[row] = table[row] + (bench.measure_row(row, table[row][2], 3, 6, quick=0),)
        for row, measure, pair in cases:
            with self.subTest(measure=measure):
                entry = table[row][3][measure]
                self.assertEqual(len(entry["player"]), calls.count(pair))
                self.assertEqual(len(entry["anchor"]), calls.count(pair))
                for player, anchor in zip(entry["player"], entry["anchor"]):
                    self.assertEqual(anchor[0], player[0] + 1)
                # One process a pair; the figures differ, so the row took its most pairs, in both orders.
                self.assertEqual(len({player[0] for player in entry["player"]}), 6)
        self.assertEqual(set(calls), {"plain", "scalar,plain", "record,plain", "bare,plain", "several,plain",
                                      "method,checked"})
        self.assertEqual(simulated.lua_pending, {})

    def test_the_glue_row_keeps_its_lines_and_goal(self):
        title, goal, measures = bench.rows(self.bench_without_work())["glue"]
        self.assertIsNone(goal)
        self.assertEqual([(measure[0], measure[1], measure[4:]) for measure in measures],
                         [("plain C function", "ns", ()), ("scalar getter", "ns", (None,)),
                          ("borrowed record getter", "ns", (None,)), ("__index doing nothing", "ns", (None,)),
                          ("six getters, one object", "ns", (None,))])

    def test_only_the_measures_timed_in_one_process_take_their_ratio_from_one_run(self):
        simulated = self.bench_without_work()
        table = bench.rows(simulated)
        judged = {(row, measure[0]): bench.one_process(measure[2], measure[3])
                  for row in ("glue", "method", "getter", "call") for measure in table[row][2]}
        self.assertEqual(judged, {
            ("glue", "plain C function"): False, ("glue", "scalar getter"): True,
            ("glue", "borrowed record getter"): True, ("glue", "__index doing nothing"): True,
            ("glue", "six getters, one object"): True,
            ("method", "method call"): True, ("getter", "getter"): False, ("call", "call"): False})
        # Sides of two different processes are no pair.
        self.assertFalse(bench.one_process(simulated.pair_side("scalar,plain", 0),
                                           simulated.pair_side("record,plain", 1)))


class OneProcessRatioTest(unittest.TestCase):
    """A measure whose runs each take both sides from one process: its ratio is one run's, the run whose anchor met
    the fastest machine, and the spread shown beside it is that of the runs' ratios."""

    # (player, anchor) per run: each run's two sides met one speed; the runs met different ones.
    RUNS = [(30.0, 14.0), (27.0, 15.0), (50.0, 22.0), (44.0, 21.0)]

    def test_the_ratio_is_that_of_the_run_with_the_fastest_anchor(self):
        players = [(p,) for p, _ in self.RUNS]
        anchors = [(a,) for _, a in self.RUNS]
        self.assertAlmostEqual(bench.row_ratios(players, anchors, "minimum", True)[0], 30.0 / 14.0)
        # Fastest over fastest mixes the second run's player with the first run's anchor.
        self.assertAlmostEqual(bench.row_ratios(players, anchors, "minimum")[0], 27.0 / 14.0)
        ratios = [p / a for p, a in self.RUNS]
        self.assertAlmostEqual(bench.ratio_spread(players, anchors, (30.0 / 14.0,))[0],
                               (max(ratios) - min(ratios)) / (30.0 / 14.0))

    def test_each_figure_takes_its_own_fastest_anchor_run(self):
        players = [(30.0, 8.0), (27.0, 9.0)]
        anchors = [(14.0, 5.0), (15.0, 4.0)]
        self.assertEqual(bench.row_ratios(players, anchors, "minimum", True), (30.0 / 14.0, 9.0 / 4.0))

    def test_the_printed_line_shows_that_run_and_the_ratio_spread(self):
        players = [(p,) for p, _ in self.RUNS]
        anchors = [(a,) for _, a in self.RUNS]
        cases = [
            # (one process, the figures the line must hold: the run's two sides, its ratio, the spreads)
            (True, ["player     30.000", "anchor     14.000", "ratio   2.14x", "spread 85%/57%, of the ratio 22%"]),
            (False, ["player     27.000", "anchor     14.000", "ratio   1.93x", "spread 85%/57%"]),
        ]
        for same_process, expected in cases:
            with self.subTest(same_process=same_process), unittest.mock.patch("builtins.print") as printed:
                bench.print_row("glue", "borrowed record getter", "ns", players, anchors, "minimum", 1.5, False,
                                same_process)
                line = printed.call_args[0][0]
                for text in expected:
                    self.assertIn(text, line)
                self.assertEqual("of the ratio" in line, same_process)
                self.assertIn("ABOVE GOAL", line)


if __name__ == "__main__":
    unittest.main()
