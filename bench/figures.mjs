// SPDX-License-Identifier: MIT
// What the page's benchmarks share: the figure they quote of a run of
// measurements, the median (of an odd count, the middle one).
export const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
